#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, test and run.
# Idempotent and non-interactive; safe to run again.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config git
  # tests and benchmarks; stress-ng loads the CPU beside the suite (scripts/test-under-load.sh)
  libgtest-dev libgmock-dev libbenchmark-dev stress-ng
  # application framework, JSON, Unicode
  qt6-base-dev qt6-httpserver-dev nlohmann-json3-dev libicu-dev
  # media and numerics
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev libavfilter-dev
  libfftw3-dev
  # text recognition
  libtesseract-dev tesseract-ocr-chi-sim tesseract-ocr-chi-tra tesseract-ocr-eng
  # language data; real Chinese prose (manual pages) for the growth benchmarks of the line cutting
  python3-jieba manpages-zh
  # boundary model test fixtures (tiny ONNX models)
  python3-onnx
  # font catalogue test fixtures (tiny named fonts)
  python3-fonttools
  # script readers
  unzip antiword catdoc
  # test media
  ffmpeg espeak-ng sox
  # fonts and text layout (subtitle measurement; libass reads the written ASS files in tests).
  # Each family the program names comes from a package listed here (DejaVu Sans and
  # DejaVu Sans Mono for the interface's text and digits); tests that draw see the
  # fonts of the fonts-* packages on these lines alone (tests/CMakeLists.txt).
  fonts-dejavu-core fonts-noto-cjk fonts-lxgw-wenkai fonts-inter fonts-liberation2
  libfontconfig-dev libfreetype-dev libass-dev
  # XML well-formedness of written FCPXML documents in tests
  libxml2-utils
  # self-update: reading the update archive
  libarchive-dev
  # service: keyring, fake web service, test certificates
  qtkeychain-qt6-dev qt6-websockets-dev dbus gnome-keyring openssl libssl-dev
  # interface: Qt Quick and its modules, qmllint, Qt Multimedia (FFmpeg backend), SVG
  qt6-declarative-dev qt6-declarative-dev-tools
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-shapes
  qml6-module-qtquick-dialogs qml6-module-qtqml-workerscript qml6-module-qtqml-models
  qml6-module-qttest qml6-module-qt5compat-graphicaleffects
  qt6-multimedia-dev qml6-module-qtmultimedia libqt6multimedia6 qt6-svg-dev
  # Qt's own dialogs and messages in Chinese
  qt6-translations-l10n
  # interface tests: headless X server with Mesa's software OpenGL (llvmpipe)
  qt6-qpa-plugins xvfb xauth libgl1-mesa-dri libglx-mesa0
  # program tests: real input (XTest), a window manager, and the accessibility
  # bus through which they find the window's controls
  libxtst-dev libx11-dev openbox at-spi2-core
)

# npm fetches ONNX Runtime below; the machine's own npm will do, else Debian's.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
else
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# ONNX Runtime (boundary model): the Linux library inside the npm package, never the
# package's install script (it probes for CUDA and downloads from elsewhere). The
# tarball must match the integrity pinned here.
ort_version=1.17.3
ort_integrity="sha512-NtbN1pfApTSEjVq46LrJ396aPP2Gjhy+oYZi5Bu1leDXAEvVap/BQ8CZELiLs7z0UnXy3xjJW23HiB4P3//FIw=="
ort_dir="$(cd "$(dirname "$0")/.." && pwd)/third_party/onnxruntime"
ort_lib="$ort_dir/libonnxruntime.so.$ort_version"
if [ -f "$ort_lib" ]; then
  echo "install-deps: ONNX Runtime $ort_version present"
else
  ort_tmp="$(mktemp -d)"
  trap 'rm -rf "$ort_tmp"' EXIT
  (cd "$ort_tmp" && npm pack --ignore-scripts --silent "onnxruntime-node@$ort_version" >/dev/null)
  ort_tarball="$ort_tmp/onnxruntime-node-$ort_version.tgz"
  ort_actual="sha512-$(node -e 'process.stdout.write(require("crypto").createHash("sha512").update(require("fs").readFileSync(process.argv[1])).digest("base64"))' "$ort_tarball")"
  if [ "$ort_actual" != "$ort_integrity" ]; then
    echo "install-deps: onnxruntime-node@$ort_version tarball does not match the pinned integrity ($ort_actual)" >&2
    exit 1
  fi
  ort_member="package/bin/napi-v3/linux/x64/libonnxruntime.so.$ort_version"
  tar -xzf "$ort_tarball" -C "$ort_tmp" "$ort_member"
  mkdir -p "$ort_dir"
  install -m 0644 "$ort_tmp/$ort_member" "$ort_lib.part"
  mv "$ort_lib.part" "$ort_lib"
  echo "install-deps: ONNX Runtime $ort_version installed in $ort_dir"
fi
