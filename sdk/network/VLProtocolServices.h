#pragma once
// Fills the session core's services with the server protocol and theming: the theme manager, the fetch manager,
// the post manager, null posts, device tokens and the reachability watcher.
struct VLProtocolServices {
    static void install();
};
