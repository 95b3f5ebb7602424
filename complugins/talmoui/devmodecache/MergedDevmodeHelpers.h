// MergedDevmodeHelpers: two steps of the DEVMODE merge path around the caches: the calling
// application stamped into a private DEVMODE, and the merged DEVMODEs dropped when the user has
// lost the right to print in colour.
#pragma once

#include "tlmwin/types.h"

class XDevmode;

/// Writes the calling application's file name (property 2) and version (property 20) into the
/// private DEVMODE when it names no application or only the shell or the printer folder
/// ("explorer.exe", "printui.exe"), which merge for whoever prints next; the caller writes the
/// bag. True when stamped; false when it names another application or the application cannot
/// be told.
bool StampApplicationIntoPrivateDevmode(XDevmode& devmode);

/// For a printer whose device restricts colour to groups (device setting 658 is 9466): when the
/// user had colour rights at the last check (the user's "LastGroupMembership" below "MergedDms")
/// and has them no more, both merge-cache levels are cleared, so no cached colour DEVMODE
/// outlives the right; the current rights are stored. Always false.
bool ClearMergedDevmodesOnColourRightsLoss(HANDLE printer);
