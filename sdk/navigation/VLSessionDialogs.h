#pragma once
// The session's dialogs and popups, shown by the page UI's dialog, popup and workaround host on the toolkit
// window. What the session gets back is a small stand-in of its own interface: the dialog's stand-in owns the
// page UI's dialog and reports the pressed button to the session's delegate; the popup's stand-in is what the
// session keeps until the popup reports its end (the page UI's popup and host keep themselves alive meanwhile).
// A stand-in the session lets go takes its dialog or popup off the window at once, so nothing reports to a gone
// delegate or observer.
#include <memory>

#include "sdk/session/VLServices.h"

namespace VLSessionDialogs {

// Fills the session's dialog and popup factories.
void install();

std::unique_ptr<VLModalViewController> makeDialog(const VLDialogParameters& parameters);
std::unique_ptr<VLModalPopupController> makePopup(const VLPopupParameters& parameters);

}  // namespace VLSessionDialogs
