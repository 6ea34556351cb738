#pragma once

#include <string>

// One running copy per user: the first copy holds an exclusive lock on a file in the
// user's runtime folder until its process ends.

// The lock file's name: the program's instance GUID.
inline constexpr const char* InstanceLockName = "{3F1C7A20-5B6E-4D2A-9C81-7E4B2D9A6F13}.lock";

enum class TInstanceLock {
  Acquired,   // this copy is the only one; the lock is held until the process ends
  Refused,    // another copy holds the lock
  Unguarded,  // no lock could be made; the copy runs without the guard
};

// The folder for the lock file: RuntimeDir when it names a folder ($XDG_RUNTIME_DIR),
// else TempBase + "/quorvel-<uid>", created with mode 0700 and used only when it is a
// real folder (not a link) owned by this user and closed to everyone else. Empty when
// there is none.
std::string InstanceLockFolder(const char* RuntimeDir, const std::string& TempBase = "/tmp");

// The fallback folder for the lock file, where InstanceLockFolder's lock cannot be
// taken: StateFolder + "/quorvel", StateFolder being the user's own state folder
// (UserFolder(TUserFolder::State), FileSystem.h); created as needed and used only when
// it is a real folder (not a link) owned by this user, its mode then made 0700. Empty
// when there is none. Copies of the same user in other logins share it, so there they
// count as running too.
std::string FallbackLockFolder(const std::string& StateFolder);

// Takes the lock in Folder (nothing when Folder is empty: Unguarded). The descriptor
// is close-on-exec and deliberately never closed, so the lock lasts exactly as long as
// the process.
TInstanceLock LockSingleInstance(const std::string& Folder);

// The guard as the program takes it: the lock in Folder (InstanceLockFolder), or where
// that cannot be made, in FallbackFolder (FallbackLockFolder). A copy that holds
// Folder's lock also holds FallbackFolder's, shared, so that a copy which has to fall
// back sees it running even when the two disagree on Folder (a runtime folder made
// after the first copy started).
TInstanceLock LockSingleInstance(const std::string& Folder, const std::string& FallbackFolder);
