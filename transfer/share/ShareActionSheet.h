#pragma once
// Stands for the sharing kit's share sheet until the sharing subsystem lands; so far it only
// installs the program's sharing configuration.

namespace corvanella {

class ShareActionSheet {
  public:
    // Installs the configuration once per process; later calls do nothing.
    static void initSelf();
};

}  // namespace corvanella
