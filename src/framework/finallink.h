#pragma once

namespace fw {

// Whether a reader follows a link that stands last in the path it is given.
// Followed by default; a caller that chose an item which was no link says
// DoNotFollow, so a link put at its name since is never read through.
enum class FinalLink { Follow, DoNotFollow };

} // namespace fw
