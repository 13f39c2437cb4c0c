#pragma once
// The lookup of the device's IPv4 interface addresses, run after the file server starts so
// that the settings can show the address a computer connects to.

namespace corvanella {

class LocalhostAddresses {
  public:
    // Posts "LocalhostAdressesResolved" on the calling thread with a dictionary from interface
    // name (en0, lo0, ...) to its IPv4 address in dotted decimal text; empty when the system's
    // list cannot be read. Runs on a background thread of the caller's.
    static void list();
};

}  // namespace corvanella
