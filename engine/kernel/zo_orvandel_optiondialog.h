// The engine object's dialogs on the window toolkit: the option field in the field
// editor, and a script chosen in the file selector added as a plug-in.
#ifndef ZO_ORVANDEL_OPTIONDIALOG_H
#define ZO_ORVANDEL_OPTIONDIALOG_H

struct zo_tvub;

// Edits the engine field in the field editor ("Orvandel options"), keeps the field the
// editor answers (another one after a Load) as the engine field and applies it.
void zo_orvandel_option();
// The script chosen in the "Load Vub" file selector (vub, vux, vuz), compiled or
// loaded and bound to the engine's functions; null when none was chosen or it failed.
zo_tvub *zo_orvandel_loadvub();
// Adds the script zo_orvandel_loadvub answers as a plug-in.
void zo_orvandel_pluginload();

#endif
