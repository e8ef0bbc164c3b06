// The settings dialogs the shell's commands open. Each runs modally over the host's window,
// edits the host's context and returns 1 when the user confirmed it (0 on cancel or when
// nothing changed).
#pragma once

namespace lumeko {

class DialogHost;

int RunLoadStyleDialog(DialogHost& host);      // command 21, "LoadStyle"
int RunSaveStyleDialog(DialogHost& host);      // command 22, "SaveStyle"
int RunPrinterSetupDialog(DialogHost& host);   // command 17, printer setup (PrinterSetup)
int RunInjihoseiDialog(DialogHost& host);      // print-position correction, "Injihosei"
int RunHeaderDialog(DialogHost& host);         // command 500, "Header" (with SetHeader, SetFooter)
int RunSetHeaderDialog(DialogHost& host, bool footer);  // a click on the preview's header band
                                                       // (false: "SetHeader") or footer band
                                                       // (true: "SetFooter")
int RunFontDialog(DialogHost& host);           // command 601, text font on the printer
int RunLayoutDialog(DialogHost& host);         // command 400, "Layout"
// The message when no font size fits the layout on the paper (UTF-8).
extern const char kNoFittingSizeMessage[];
int RunFilterDialog(DialogHost& host);         // command 28, "Filter"
int RunOptionsDialog(DialogHost& host);        // command 900, "Options"
int RunStartupDialog(DialogHost& host);        // command 901, "Startup"
int RunAboutDialog(DialogHost& host);          // command 3, "AboutBox"
int RunToolbarDialog(DialogHost& host);        // command 27, "Toolbar"

}  // namespace lumeko
