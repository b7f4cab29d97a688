#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// Writing a file whole in place of the one that is there. Every writer of a
// user's file goes through here.
namespace FileReplace {

// Makes bytes the whole content of the file at path. The old file is replaced only
// once every byte is on the disk; on any failure it stays as it was and one
// message says why (the system's reason where it gives one). Only a regular file,
// or a link to one, is replaced: a folder, pipe or device is refused untouched.
// False when the file was not written. Once the new file has taken the old one's
// place the save has succeeded: a folder that then fails its sync is told (saved,
// maybe not yet on the disk), and the result is true.
//
// The new file takes the old one's permission bits (not setuid, setgid or sticky)
// and, where the system allows, its owner and group. It is a new file all the
// same: a hard link to the old one keeps the old content, and extended attributes
// and access lists are not carried over. Temporary files that earlier saves of the
// same user into the same folder left behind (killed halfway) are removed once a
// day old.
bool Save(const QString& path, const QByteArray& bytes);

// For writers of files of their own beside a user's file, as a save makes them:
// every byte to the descriptor, or the system's reason why not.
std::optional<QString> WriteAll(int fd, const QByteArray& bytes);
// The folder's entries on the disk, so that a file made or renamed in it outlasts
// a power cut; the system's reason when the sync failed.
std::optional<QString> SyncFolder(const QString& folder);

} // namespace FileReplace
