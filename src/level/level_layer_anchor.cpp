// Keeps the game library non-empty while a build has no game sources.
namespace tt::detail {
int levelLayerAnchor = 0;
}
