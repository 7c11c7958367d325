#pragma once

// The picture and glow layers of the window backdrop. Each is computed from
// its flags and the size it is given; a picture that does not load leaves its
// layer empty. `dark` is the forest skin, `business` the business skin,
// neither the mint one.

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QSizeF>

#include <array>

namespace vorlane {

struct WindSweptGrassLayer {
  bool dark = false;

  double saturation() const { return dark ? 0.48 : 0.56; }
  double contrast() const { return dark ? 0.76 : 0.72; }
  double brightness() const { return dark ? -0.08 : 0.08; }
  double blur() const { return dark ? 10 : 12; }
  static constexpr double opacity = 0.32;

  void paint(QPainter& painter, QSizeF size, double devicePixelRatio) const;
};

struct DreamBubbleFigureLayer {
  bool dark = false;
  bool business = false;
  // The environment value ReduceProgressBackgroundBlurKey.
  bool reduceProgressBlur = false;

  // One filtered copy of the picture, its steps in order.
  struct Copy {
    double scale = 1;          // about the bottom centre
    double contrast = 1;       // after saturation 0
    QColor multiply;
    double secondContrast = 1;  // the figure only
    double brightness = 0;      // the figure only
    double hueRotation = 0;     // degrees
    double blur = 0;
    double opacity = 1;
    bool screen = false;
    QPointF offset;  // fractions of W and H
  };
  Copy glow() const;
  Copy figure() const;

  void paint(QPainter& painter, QSizeF size, double devicePixelRatio) const;
};

struct TopChromaticGlowLayer {
  bool dark = false;
  bool business = false;

  struct Ellipse {
    QColor fill;    // opacity 0: not shown
    QSizeF frame;   // fractions of W and H
    double blur = 0;
    QPointF offset;  // fractions of W and H from the centred position
  };
  std::array<Ellipse, 3> ellipses() const;

  void paint(QPainter& painter, QSizeF size, double devicePixelRatio) const;
};

struct SoftWorkbenchFigureLayer {
  bool dark = false;
  bool business = false;

  double saturation() const { return dark ? 0.3 : business ? 0.08 : 0.4; }
  double opacity() const { return dark ? 0.06 : business ? 0 : 0.135; }
  static constexpr double blur = 1.8;

  void paint(QPainter& painter, QSizeF size, double devicePixelRatio) const;
};

}  // namespace vorlane
