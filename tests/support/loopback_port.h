// Ports on the loopback for the tests that start a server of another
// program (sshd, nginx) on a port the test chooses.
#pragma once

// A port nobody listens on now (the kernel's choice for a bound port 0);
// 0 when none could be had.
int loopback_free_port();
// Something accepts connections on 127.0.0.1:port.
bool loopback_accepts(int port);
