// Test and host control of the module loader: modules that fail to load,
// load and free counts, installing built shared objects into the world.
// Linked by tests and host programs only, never by driver code.
#pragma once

#include <string>

namespace standin {

// Makes every module of this file name (compared without case; ".dll" is
// implied when the name has no extension) fail to load with
// ERROR_MOD_NOT_FOUND, built-in system modules included. Kept in the
// machine profile, so a fresh world has no missing modules.
void SetModuleMissing(const std::string& name, bool missing);
// Successful LoadLibrary calls and FreeLibrary calls seen for modules of
// this file name (a path may be given; its file name counts).
int LoadCount(const std::u16string& name);
int FreeCount(const std::u16string& name);
// Forgets the load and free counts.
void ResetModuleCounts();
// Copies a built shared object into the world under a Windows path,
// creating its folders. False when the path is refused or the copy fails.
bool InstallModule(const std::string& hostFile, const std::u16string& windowsPath);
// CoInitialize calls of the calling thread not yet undone.
int ComInitDepth();

}  // namespace standin
