#pragma once
// Where a test program finds the source tree, the build's program folder and its own per-user
// folders. They are looked up when the program runs (from the build folder that holds it), not
// compiled in, so the same object files serve every clone and build folder and a compiler cache
// shared between them hits.
#include <QString>

#include <string>

namespace testpaths {

// The build folder: the nearest folder above the running executable that holds CMakeCache.txt.
const std::string& buildRoot();
// The source tree the build folder was configured from.
const std::string& sourceRoot();

// The source tree, the build's complete program folder, and the parent of this program's
// per-process user folders (its own, so parallel test programs never share one).
inline QString sourceDir() { return QString::fromStdString(sourceRoot()); }
inline QString programDir() { return QString::fromStdString(buildRoot() + "/bin"); }
QString homeRoot();

}  // namespace testpaths
