#pragma once
// The test build's switch of the checks around a world's step (GIRDER_TEST_SWITCHES, which only the test build
// defines): with the shortcuts off, the guard looks at every body, and the judges of the joints and of the contacts'
// and joints' impulses at every joint and impulse in full at every step, so that a test can step the same world each
// way and hold the quick checks' verdicts to the full ones'. The shipped library has no such switch.
#ifdef GIRDER_TEST_SWITCHES

namespace GirderPhysics::Dynamics {

class PhysicsWorld;

// Shortcuts are taken unless turned off; a world's destruction forgets its switch.
void TakeShortcuts(PhysicsWorld& world, bool flag);

}  // namespace GirderPhysics::Dynamics

#endif
