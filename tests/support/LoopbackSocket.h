// tests/support/LoopbackSocket.h
//
// A TCP connection to a port on 127.0.0.1, for the network tests and their peers: the
// connected socket, or -1 when nothing accepts there.
#pragma once

namespace velunor::test {

int ConnectLoopback(int port);

}  // namespace velunor::test
