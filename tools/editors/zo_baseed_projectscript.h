// The project's scripts as the user works on them (the edit cycle, the property window,
// enciphering, import and export, compiling into a level's script package), and the
// editor fields and graphs with their template operations on a base's actors.
#pragma once

#include <cstdint>

struct zo_tbase;
struct zo_tfield;

// ---------------------------------------------------------------------------
// Scripts. An index of -1 lets the user pick the script in the sorted selector (a
// changed script marked "(*)" at column 59); outside the list nothing happens.

void zo_baseed_newbasic(); // a new script, then its property window
void zo_baseed_replacebasic(int32_t index);
void zo_baseed_basicproperty(int32_t index);
// The edit cycle: the working copy (with autosave, a non-empty source file, else the
// stored text) deciphered, edited in the text editor window, and on Ok enciphered,
// packed and stored with the cursor; with autosave written back to the source file.
void zo_baseed_editbasic(int32_t index);
// The source file of a script: its location, or its name when the location is empty.
// path holds 512 bytes; empty outside the list.
void zo_baseed_basicgetsourcepath(int32_t index, char *path);

// ---------------------------------------------------------------------------
// Password, enciphering, import and export. The password is only ever held in the
// editor's record: it is typed by the user or passed by a script and never written.

// With a text, copies it (at most 511 characters); with null, the masked dialog
// "Set basic password".
void zo_baseed_basicsetpassword(const char *text);
// The script binding: always copies the text (null as empty), never a dialog.
void zo_baseed_basicsetpasswordscript(const char *text);
void zo_baseed_basicencryptall();
void zo_baseed_basicdecryptall();
void zo_baseed_basicimport(int32_t index);
void zo_baseed_basicexport(int32_t index);
void zo_baseed_basicimportall();
void zo_baseed_basicexportall();

// ---------------------------------------------------------------------------
// Compiling into the base's script package (a null base compiles the scripts of every
// level and throws the package away). A failed run leaves the package as it was.

void zo_baseed_compilebasic(zo_tbase *base);
void zo_baseed_recompileallbasic(zo_tbase *base);
// Sets the recompile flag of the named script (case ignored), and of the scripts it
// includes directly or not, when a header script or anything that script includes must
// be compiled again; answers the named script's flag, or 0 when there is no such
// script. Every reached script is read once; include cycles end.
int32_t zo_baseed_compilebasicdependency(const char *name);
// The walk's marking over an include graph given as edges (the includes of script i are
// edges[edgestart[i]] .. edges[edgestart[i + 1] - 1], script indices, -1 for a name
// that is no script): flags holds 1 for every script that changed and gets 1 for every
// script reaching one; all 1 when a header changed. Linear in scripts and edges.
void zo_baseed_walkdependencies(int32_t count, const int32_t *edgestart, const int32_t *edges,
                                uint8_t *flags, int32_t headerchanged);

// ---------------------------------------------------------------------------
// Editor fields and graphs. Operations taking a base do nothing for a null one.

void zo_baseed_deletefield();
void zo_baseed_copyfield(int32_t index);
void zo_baseed_importfield(zo_tbase *base);
void zo_baseed_copyfieldtoactor(zo_tbase *base);
void zo_baseed_updatefield(zo_tbase *base);
void zo_baseed_editfield(zo_tbase *base, int32_t index);
// The reference name of an editor field ("baseed_field"), or "No name".
const char *zo_baseed_fieldreference(zo_tfield *field);
// Copies the template's keys into the actor's field: a key whose id has bit 0 set is
// added when missing and never overwritten; one with bit 0 clear is overwritten when
// present and never added.
void zo_baseed_mergefield(zo_tfield *actorfield, zo_tfield *templatefield);

void zo_baseed_deletegrapheditor();
void zo_baseed_copygrapheditor(int32_t index);
void zo_baseed_editgrapheditor(int32_t index);
