#pragma once
// Scenes: <scenesRoot>/<name>.json holding {"objects": [<object node or template instance>, ...]}
// (nodes as in template.h). In a scene file a reference path starts with the name of one of the
// scene's roots: "Level/Doors/Left".

#include <string_view>

#include "platform/data/json_util.h"

namespace ink {

class Engine;

// Reads the scene and instantiates its objects as scene roots, in file order; each root is woken
// as it is placed. The caller destroys the previous scene's objects first. False, with the error
// reported, when the name is not a valid resource path or the file is missing or does not parse;
// data errors inside the file are reported and skipped, and the scene still loads.
bool LoadScene(Engine& engine, std::string_view sceneName, DataErrors* errors = nullptr);

}  // namespace ink
