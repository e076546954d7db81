// src/core/DialogTemplates.h
//
// The layouts of the main window (template 102) and the dialogs 104 to 107, as data every
// front end draws from: caption, size, and each control with its kind, id, template text,
// place and size in dialog units and its state at creation. A template lists its controls
// in the order they are made; each lies over those made before it. A control without an
// id (kNoId: fixed texts and etched lines) is drawn from here alone; a dialog's controls
// with an id start from here in its DialogModel (LoadTemplate) and then show what the
// dialog procedure makes of them.
//
// The fixed texts that code besides the templates also writes or reads live here once:
// the templates, the dialog procedures, the front ends and the tests use the same constant.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velunor {

enum class ControlKind {
  Static,
  Edit,
  Button,
  DefaultButton,
  RadioButton,
  CheckBox,
  GroupBox,
  EtchedLine,      // a horizontal separator
  Picture,         // the template text names the picture
  SunkenPicture,   // a picture in a sunken frame
  ProgressBar,     // smooth, bordered
  ReadOnlyEdit,    // several lines, vertical scroll bar
  ComboBox,        // a drop-down list with an edit field; its height includes the list
};

enum class TemplateFont { Dialog, Heading, StepHeading };

struct TemplateControl {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, width, height;
  bool hidden = false;
  bool disabled = false;
  TemplateFont font = TemplateFont::Dialog;
};

struct DialogTemplate {
  int id;
  const char* caption;
  int width, height;
  bool modeless;   // runs beside the other windows, not in a modal loop of its own
  std::span<const TemplateControl> controls;
};

// An item the main window adds to its system menu; a front end without one offers the
// items elsewhere.
struct MenuItem {
  int command;
  const char* text;
};

// Button captions shared by the templates and the message boxes; each button of a dialog
// has an accelerator of its own (Alt and the letter after "&").
inline constexpr const char* kOkText = "OK";
inline constexpr const char* kCancelText = "&Cancel";
inline constexpr const char* kBackText = "< &Back";
inline constexpr const char* kNextText = "&Next >";

// The main window's prompt as the template has it, shown until the port page is laid out
// again: what the program needs of a port. A USB adapter works (its latency is waited for,
// docs/behaviour.md) as long as it carries the line's parity.
inline constexpr const char* kConverterWarningPrompt =
    "A USB->RS-232 adapter must carry 9600 baud with even parity; a standard serial port "
    "is a little faster.\r\rPlease select COM port:";

inline constexpr const char* kOptionsCaption = "Options";
inline constexpr const char* kOptionsVersionLabel = "Updater version: ";
inline constexpr const char* kSerialPromptText =
    "Please read the machine serial number at the rear side and type it below.";
inline constexpr const char* kSerialLabelText = "Serial number:";
inline constexpr const char* kConfigInstructionText =
    "Please select option from the list bellow and click Next button.";
inline constexpr const char* kParamPromptText =
    "These values will be written to PLC. Change values and press NEXT to continue "
    "programming?";

// The template of that id (102, 104 to 107), or nullptr.
const DialogTemplate* FindDialogTemplate(int templateId);
// The control of that id in `layout`, or nullptr (always for kNoId).
const TemplateControl* FindTemplateControl(const DialogTemplate& layout, int controlId);

std::span<const MenuItem> MainWindowMenuItems();

// The Options dialog's log check box names the log file this system really writes: its
// template text with `logPath` between the quotes.
std::string OptionsLogCheckText(std::string_view logPath);

}  // namespace velunor
