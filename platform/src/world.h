// The world: the root folder in which the stand-in machine lives, and the
// machine profile read from it.
//
// Layout of a world root:
//   drives/<letter>/...      drive letters (C: is drives/c)
//   unc/<server>/<share>/... UNC paths
//   registry/                hive files
//   spool/                   printers, drivers, forms and jobs
//   objects/                 named kernel objects (mutexes)
//   state/                   file attributes and security sidecars;
//                            state/tmp: temporaries of file replacements
//   config.ini               the machine profile ([machine] key=value)
#pragma once

#include <cstdint>
#include <string>

namespace standin {

// Host path of the world root, without a trailing slash. Taken from
// STANDIN_ROOT, else $HOME/.tplx-world, unless a test set one.
std::string WorldRoot();
// Points this process at another world root (tests, host programs).
void SetWorldRoot(const std::string& root);
// Creates the folders of a world and a default config.ini if missing.
// Returns false when the root cannot be created.
bool CreateWorldFolders(const std::string& root);

// Machine profile values. Lookup order: a value set in this process,
// the environment variable STANDIN_<KEY in upper case>, config.ini, the
// default given.
std::string ProfileString(const char* key, const std::string& dflt);
int64_t ProfileInt(const char* key, int64_t dflt);
bool ProfileBool(const char* key, bool dflt);
// Sets a profile value in this process and in config.ini, so that
// processes started afterwards on the same world see it too.
void ProfileSet(const char* key, const std::string& value);
// Forgets values cached from config.ini (after the world changed).
void ProfileReload();

// Convenience accessors of the profile values used in many places.
uint32_t ProfileAcp();                 // "acp", 1252
std::u16string ProfileUser();          // "user", "tester"
std::u16string ProfileWindowsDir();    // "windows_dir", C:\Windows
std::u16string ProfileSystemDir();     // "system_dir", C:\Windows\System32

}  // namespace standin
