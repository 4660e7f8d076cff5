/*
 * Returns one fixed text, joined from adjacent literals, with CR LF line ends throughout. The
 * settings round-trip test installs it as grm3se.ini, saves from the tool and compares the whole
 * file byte for byte with only the JC-U1012F section replaced, so spacing, blank lines and
 * comments here count as much as the values.
 */
#pragma once
// The default controller settings file that the update installer brings: the window state, a
// banner, and five controller sections, each under a comment naming its device.
#include <string>

namespace test {

// That test cuts the section out between "[JC-U1012F]" with its line end and the "# ELECOM"
// comment, so both must stay findable. Only the last section has an L<->R line; saving the first
// adds one, taking it from twelve settings to thirteen.
inline std::string DefaultControllerSettings() {
  return "[WINDOW_STATE]\r\n"
         "ScreenWidth= 640\r\n"
         "ScreenHeight= 480\r\n"
         "\r\n"
         "# controller settings; padbind rewrites the section of the controller it configures\r\n"
         "# JC-U1012F\r\n"
         "[JC-U1012F]\r\n"
         "START = 11\r\nSELECT = 10\r\nCIRCLE = 3\r\nTRIANGLE = 1\r\nSQUARE = 0\r\nCROSS = 2\r\n"
         "L1 = 4\r\nR1 = 5\r\nL2 = 6\r\nR2 = 7\r\nL3 = 8\r\nR3 = 9\r\n"
         "\r\n"
         "# ELECOM JC-U1512F/V series\r\n"
         "[ELECOM JC-U1512F/V series]\r\n"
         "START = 9\r\nSELECT = 8\r\nCIRCLE = 1\r\nTRIANGLE = 3\r\nSQUARE = 2\r\nCROSS = 0\r\n"
         "L1 = 4\r\nR1 = 5\r\nL2 = 6\r\nR2 = 7\r\nL3 = 10\r\nR3 = 11\r\n"
         "\r\n"
         "# JY-P60U Series MICRO GRIP2\r\n"
         "[JY-P60U Series MICRO GRIP2]\r\n"
         "START = 9\r\nSELECT = 8\r\nCIRCLE = 0\r\nTRIANGLE = 2\r\nSQUARE = 3\r\nCROSS = 1\r\n"
         "L1 = 4\r\nR1 = 6\r\nL2 = 5\r\nR2 = 7\r\nR3 = 11\r\nL3 = 10\r\n"
         "\r\n"
         "# JY-P58U Series MICRO GRIP Pro\r\n"
         "[JY-P58U Series MICRO GRIP Pro]\r\n"
         "START = 9\r\nSELECT = 8\r\nCIRCLE = 2\r\nTRIANGLE = 3\r\nSQUARE = 1\r\nCROSS = 0\r\n"
         "L1 = 4\r\nR1 = 6\r\nL2 = 5\r\nR2 = 7\r\nR3 = 11\r\nL3 = 10\r\n"
         "\r\n"
         "# JC-U1012F JC-UD12RD JC-UB12GN\r\n"
         "[JC-U1012F JC-UD12RD JC-UB12GN]\r\n"
         "START = 11\r\nSELECT = 10\r\nCIRCLE = 3\r\nTRIANGLE = 1\r\nSQUARE = 0\r\nCROSS = 2\r\n"
         "L1 = 4\r\nR1 = 5\r\nL2 = 6\r\nR2 = 7\r\nL3 = 8\r\nR3 = 9\r\nL<->R = 0\r\n";
}

}  // namespace test
