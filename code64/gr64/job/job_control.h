// The job's identity from the package's job-control DLL at each document
// start: user code, owner, user ID, document name, passwords, the
// authentication user name, password and network key and the billing code
// read into the PDEV's settings, with the passwords passed through the
// DLL's second interface, which transforms them before they are stored.
#pragma once

#include <cstdint>

#include "outside/job_control.h"
#include "win/types.h"

struct SettingsContext;

// The interface version that transforms passwords.
constexpr uint32_t kJobControlTransformVersion = 0x282;
// The mask of requests the rendering DLL reads.
constexpr uint32_t kJobControlReadMask = 0x789F;
// The failure value of the reads and transforms that have no code of
// their own.
constexpr uint32_t kJobControlFailed = 0xFFFFFFFF;
// Transform context kinds and the parameter of the keyed kind.
constexpr uint32_t kTransformKindBack = 1;
constexpr uint32_t kTransformKindKeyed = 2;
constexpr uint32_t kTransformKindPlain = 4;
constexpr uint32_t kTransformParameterKeys = 256;

typedef uint32_t (*JcOpenContextProc)(uint32_t kind, uint64_t* context);
typedef uint32_t (*JcCloseContextProc)(uint64_t context);
typedef uint32_t (*JcSetParameterProc)(uint64_t context, uint32_t parameter, const void* block, uint32_t size);
typedef uint32_t (*JcTransformProc)(uint64_t context, const void* input, uint32_t length, void* output,
                                    uint32_t size, uint32_t* outLength);

// The operation table of interface 642, slots in order.
struct JobControlTransformInterface {
  JcOpenContextProc OpenContext;
  JcCloseContextProc CloseContext;
  JcSetParameterProc SetParameter;
  JcTransformProc Transform;
};

// Reads the job's values with the mask 0x789F. Always 1.
int ApplyJobControlSettings(SettingsContext* context, HANDLE printer, DWORD jobId);
// Binds ZANJC64.DLL of the printer's driver folder and both interfaces,
// finds the job's user, opens a connection for the printer and stores the
// values of the mask's requests in their items; everything bound is
// released before it returns. 1 when a connection was opened and the
// values processed, else 0 (the items unchanged).
int ReadJobControlSettings(SettingsContext* context, HANDLE printer, DWORD jobId, uint32_t mask);

// Reads one value as wide text through a buffer of `bufferSize` bytes and
// gives it in the ANSI code page in `output`, which holds at least
// bufferSize / 2 bytes (terminator included), its length in `*outSize`.
// 1 when the value was read; 0 for a value that is not available (13), of
// size 0 or that fails.
int QueryJobControlItem(uint32_t version, const JobControlInterface* table, uint64_t connection, uint32_t request,
                        uint32_t kind, uint32_t bufferSize, const WCHAR* userName, char* output, uint32_t* outSize);
// Reads one present value into `buffer` of `size` bytes, terminated: 0 on
// success, the DLL's code, or kJobControlFailed for a value not present.
uint32_t QueryJobControlProperty(const JobControlInterface* table, uint32_t request, uint32_t size, WCHAR* buffer,
                                 uint64_t connection);
// Transforms `length` bytes through the context into `output` of
// `outputSize` bytes, terminated: the length, or kJobControlFailed when a
// transform fails or the result and its terminator do not fit.
uint32_t QueryJobControlData(const BYTE* input, uint32_t length, BYTE* output, uint32_t outputSize, uint32_t kind,
                             const JobControlTransformInterface* transform, uint64_t context);
// A password of model function 14 read and passed through a plain
// transform and back, into `output` of `outputSize` bytes (emptied for an
// empty value): 0, the failed call's code, or kJobControlFailed (also
// without model function 14).
uint32_t ReadJobControlText(BYTE* output, uint32_t outputSize, const JobControlTransformInterface* transform,
                            const JobControlInterface* table, uint64_t connection, uint32_t request);
// The authentication password passed through a transform of the keyed
// kind (in secure mode) or the plain kind and back, into `output` of
// `outputSize` bytes: 0, the failed call's code, or kJobControlFailed.
uint32_t ReadAuthenticationData(HANDLE printer, BYTE* output, uint32_t outputSize,
                                const JobControlTransformInterface* transform, const JobControlInterface* table,
                                uint64_t connection);
// For the keyed kind, gives the context the authentication user name and
// network key as parameter 256; the plain kind needs nothing. 0 or the
// failed call's code.
uint32_t ReadAuthenticationFields(uint32_t kind, const JobControlTransformInterface* transform,
                                  const JobControlInterface* table, uint64_t context, uint64_t connection);
// Bit 0 of the printer's AuthenticationSecureMode; 0 when it cannot be
// read.
int IsAuthenticationSecureMode(HANDLE printer);
