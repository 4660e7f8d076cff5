/*
 * Holds the fixed data that drives the update: the file table and the settings keys, names and
 * version that go with it. Rows run in order up to the end row, so each folder stands before the
 * files inside it, and "html" before "html/image".
 */
#include "updater/SUpdateConfig.h"

namespace {

// Processing order. The payload ids name the files the build embeds (cmake/UpdatePayload.cmake).
constexpr SUpdateFile kUpdateFiles[] = {
    {104, "grm3se", true},
    {105, "GRM3SE_PC_JPN_ver130_patch_readme.txt"},
    {106, "padbind", true},
    {107, "grm3se.ini"},
    {UPDATE_FILE_FOLDER, "data2"},
    {UPDATE_FILE_FOLDER, "html"},
    {UPDATE_FILE_FOLDER, "html/image"},
    {108, "data2/em010.pac"},
    {109, "data2/id4527.pac"},
    {110, "data2/id6818.pac"},
    {111, "data2/keyboard.pac"},
    {112, "data2/m07_b00.pac"},
    {113, "data2/m99_c00.pac"},
    {114, "data2/m99_c01.pac"},
    {115, "data2/st004.pac"},
    {116, "data2/st111.pac"},
    {117, "data2/st142.pac"},
    {118, "data2/st144.pac"},
    {119, "data2/st209.pac"},
    {120, "data2/st413.pac"},
    {121, "html/padtool_readme.html"},
    {122, "html/image/edit.jpg"},
    {123, "html/image/reverse.jpg"},
    {124, "html/image/testmode.JPG"},
    {125, "html/image/attach.JPG"},
    {UPDATE_FILE_END, nullptr},
};

}  // namespace

// The values are matched to the members by position, so their order must follow SUpdateConfig.
// From {1, 3, 0, 0}, WriteVersionValues stores 3 as PatchVersion and 0 as CdKeyVersion.
const SUpdateConfig kUpdateConfig = {
    "Gravemourn 3 Special Edition Update Patch ver.1.3.0",
    "SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition\\1.00.000",
    "InstallPath",
    "SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition",
    "PatchVersion",
    "CdKeyVersion",
    {1, 3, 0, 0},
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{6F2E91C4-3B7A-4D58-9C10-A7E5B2D40C83}",
    "InstallLocation",
    kUpdateFiles,
    "grm3se.ini",
    '/',
};
