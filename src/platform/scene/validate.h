// `brakka validate`: every scene of the build list and every prefab under prefabs/ is built into a
// scratch world (objects, fields, references; never the lifecycle), and the build list itself is
// checked (missing files, names listed twice, bad layers).
#pragma once

#include <string>
#include <vector>

// Appends every located error to `messages` and returns how many there are (0: the content is
// sound). The component types must be registered first (RegisterAllTypes()).
int ValidateContent(const std::string& contentRoot, std::vector<std::string>& messages);
