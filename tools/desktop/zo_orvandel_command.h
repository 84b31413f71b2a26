// The desktop's file opener and its small tools: a file opened in the engine tool its
// extension names, a script label run with values in and out, virtual disks extracted
// and attached, files packed into and unpacked from pack files.
#pragma once

#include <cstdint>

// Opens the file named by the leading word of text (a quoted name stays whole) in its
// tool: 1 when it was handled, 0 for an empty text, a missing or empty file, an unknown
// extension, a load that failed, and a project file (which empties the command line).
int32_t zo_orvandel_command(const char *text);

// How the last script run by zo_orvandel_command went: 1 when it loaded and ran, with
// the int result of "main" in *result and whether the machine or a binding reported an
// error on its way in *failed; 0 when no script was run since (or it did not load).
int32_t zo_orvandel_commandlastrun(int32_t *result, int32_t *failed);

// Runs the label of the script chosen in the "Load Vub" selector with the values of
// the given variables (0, 0.0 and null where a variable is null) and writes the
// machine's results back into the variables given.
void zo_orvandel_runvub(const char *label, int32_t *value, float *fvalue, void **pvalue);
// Writes every entry of the chosen virtual disk out as a file of its stored name.
void zo_orvandel_extractfilevirtual();
// Appends the chosen virtual disk to the chosen target file.
void zo_orvandel_attachfilevirtual();
// Packs the chosen file into the chosen pack file with the chosen crunch level.
void zo_orvandel_packfile();
// Unpacks the chosen pack file into the current folder under the base name it stores;
// a stored name that would leave the folder is refused.
void zo_orvandel_unpackfile();

// Whether a name stored in a pack file may be written in the current folder, and the
// name to write (512 bytes): its base name, refused (false) when it is empty, "..",
// absolute or drive-prefixed.
bool zo_orvandel_unpackname(const char *stored, char *name);
