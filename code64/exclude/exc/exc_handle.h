// The state of an Exc handle between requests: reopening its context and
// starting afresh.
#pragma once

struct ExcHandle;

// Closes the context the handle holds (with a forced cache purge), opens a
// new one for its printer, refreshes the bidirectional state (`opening` 1
// when the handle is being opened) and takes the job-control user code
// into item 203. 0, or -1 when no context could be opened.
int ReloadExcContext(ExcHandle* handle, int opening);
// Clears both recorded arrays, frees the change list and the base; with
// `reload` the context is reloaded. 0, or -1 when the reload failed.
int ResetExcHandle(ExcHandle* handle, bool reload);
