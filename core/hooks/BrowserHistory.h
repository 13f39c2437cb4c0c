#pragma once
// The browser's history as the settings clear it. Main thread only.

namespace corvanella {

class BrowserHistory {
  public:
    virtual ~BrowserHistory() = default;
    virtual void deleteHistory() = 0;
};

}  // namespace corvanella
