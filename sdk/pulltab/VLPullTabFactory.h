#pragma once
// Fills the session's pull-tab factory: the session asks for a pull tab with its skins, edge, state and theme
// descriptions, and gets back a small adapter over the page container laid on the toolkit window.
class VLPullTabController;
class VLPullTabContainer;

void VLInstallPullTab();
// The container behind a pull tab the factory made (nullptr for any other).
VLPullTabContainer* VLPullTabContainerOf(VLPullTabController* controller);
