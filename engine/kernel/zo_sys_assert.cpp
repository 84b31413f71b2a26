// System services: the assertion report, printed on the console and, in debug
// mode, shown in a message box before the program stops.
#include "engine/kernel/zo_sys.h"

#include "engine/data/zo_str.h"
#include "engine/kernel/zo_driver.h"
#include "engine/winbox/zo_winbox.h"

// Builds the report in two local buffers and prints a banner, the message and the location on the
// console whatever the debug mode is. With debug mode off it returns there, so the caller carries
// on. With it on, a message box shows the joined text, and outside console mode the exception and
// exit calls follow.
void zo_sys_assert(const char *message, const char *file, int32_t line)
{
    char where[512];
    char text[512];
    // A null message or file becomes an empty text before the appends use it.
    if (!message)
        message = "";
    if (!file)
        file = "";
    zo_str_copy(where, "File: ");
    zo_str_append(where, file);
    zo_str_append(where, ", line ");
    zo_str_appenddec(where, line);

    zo_winbox_printdirectconsol("Assertion error", 0);
    zo_winbox_printdirectconsol("---------------", 0);
    zo_str_copy(text, "Message: ");
    zo_str_append(text, message);
    zo_winbox_printdirectconsol(text, 0);
    zo_winbox_printdirectconsol(where, 0);

    zo_str_copy(text, "Assertion error: ");
    zo_str_append(text, "Message: ");
    zo_str_append(text, message);
    zo_str_append(text, " ");
    zo_str_append(text, where);
    if (ptr_tsys->debugmode == 0)
        return;
    zo_driver_messagebox(text);
    if (zo_driver_isconsolemode())
        return;
    zo_winbox_printdirectconsol("Click to continue or exit program...", 0);
    zo_driver_exception();
    zo_driver_exit();
}
