#pragma once
// The datagrams a test program sends, lost or held as a rule says: this program's sendmsg stands in front of the C
// library's for every datagram socket (the network library's among them), as a lossy, jittery network would. Held
// datagrams go from a thread of their own once due, in the order they fall due. With no rule, every datagram goes at
// once. Only a program that sets a rule has the stand-in (it is linked in with SetDatagramRule).
#include <functional>
#include <string_view>

namespace FaultGame {

// What becomes of one datagram about to go out: lost, or held that many milliseconds (0: sent at once).
struct DatagramFate {
    bool lost = false;
    double holdMs = 0;
};
// The rule, asked for each datagram with the socket it goes from (a test tells its links apart by their ports) and its
// bytes; an empty one lets every datagram go. Once it returns, the rule it replaced is asked no more, on any thread.
void SetDatagramRule(std::function<DatagramFate(int socket, std::string_view bytes)> rule);

}  // namespace FaultGame
