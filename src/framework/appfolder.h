#pragma once

#include <QString>

namespace fw {

// The application's folder (where the preferences file and "Pellucine
// Archives" live) as an absolute Unix path without a final "/": the
// executable's folder, unless a test points it elsewhere. Its bytes are
// decoded without loss (DecodeBytes), so a folder whose name is not valid
// UTF-8 still names itself.
QString ApplicationFolderPath();
// The resources folder: "Resources" inside the application's folder.
QString ResourcesFolderPath();

// Test seam: an empty path goes back to the executable's folder.
void SetApplicationFolderForTesting(const QString& path);

} // namespace fw
