// Anchors the bundled resources' object library (it may hold no .qrc yet).
namespace lumeko {
int kResourcesLinked = 1;
}
