// The command base of an Exc handle: setting it, updating one command on
// top of it, rebuilding it after the model's constraints acted, and the
// change list that tells the caller which settings of its base changed.
#pragma once

struct CommandBuffer;
struct ExcHandle;

// Applies a command base (the handle starts afresh): 0 no changes, 1 a
// change list is pending, -1 failure or syntax error (lines before it stay
// applied, no base is stored), -2 base missing, empty or without the
// paper size, orientation, output paper and tray (the handle is then
// reset). `changeLength` receives the pending list's length.
int ExcSetCommandBaseCore(ExcHandle* handle, const char* base, int* changeLength);
// Applies the first line of `command` when its variable is settable: 0 no
// changes or not taken, 1 a change list is pending, -1 syntax error or
// failure. A pending change list is dropped first.
int ExcUpdateCommandCore(ExcHandle* handle, const char* command, int* changeLength);

// Appends to `out` the lines of `text` whose name has a line in `base`
// and whose value the request did not get: a new value differing from the
// base's unless the update line asked for exactly it, or the base's value
// kept although the update line asked for another. `update` is the update
// line or null. False when the buffer could not grow.
bool FormChangeList(const char* base, const char* text, const char* update, CommandBuffer* out);
