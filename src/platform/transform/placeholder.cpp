// Placeholder so the library exists before its first source; remove once real sources are here.
namespace vorlane { [[maybe_unused]] static int transform_placeholder = 0; }
