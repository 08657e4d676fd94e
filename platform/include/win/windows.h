// Stand-in Windows layer: every area header in one include.
#pragma once

#include "types.h"
#include "kernel.h"
#include "strings.h"
#include "files.h"
#include "profile.h"
#include "registry.h"
#include "security.h"
#include "loader.h"
#include "shell.h"
#include "spool.h"
#include "ddi.h"
#include "icm.h"
#include "printdc.h"
#include "gdi.h"
#include "user.h"
#include "commctrl.h"
