#pragma once
// The notifications between the cloud folder lists and the account list. Their object is the
// folder list's URL as text. Posted and observed on the main thread.

namespace corvanella {

// A folder was chosen as the destination of an upload ("Select").
inline constexpr const char* kFileServiceSessionListFolderSelected =
    "TQFileServiceSessionListFolderSelected";
// A listing was refused because the login expired, and the user chose to log in again.
inline constexpr const char* kFileServiceSessionExpired = "TQFileServiceSessionExpired";

}  // namespace corvanella
