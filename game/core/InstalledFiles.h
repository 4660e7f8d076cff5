#pragma once
// Whether the installation holds the file of a logical number (in a language, or
// LANGUAGE_CURRENT): a menu offers no page whose file it lacks.
bool HasFileById(int number, int language);
