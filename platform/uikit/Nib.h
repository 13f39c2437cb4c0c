#pragma once
// Stands in for the platform's interface files. An interface file is a C++ factory registered
// under the file's name: given the owner (the controller that loads it, the application for
// the main interface file, or nothing), it builds the file's objects, connects them to the
// owner (a controller's view, outlets, delegates) and answers its top-level objects in order.
// Loading then calls awakeFromNib on every top-level responder.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/TableViewCell.h"

namespace platform::ui {

class Nib {
  public:
    using Objects = std::vector<std::shared_ptr<fnd::Object>>;
    using Factory = std::function<Objects(fnd::Object* owner)>;

    // A later registration under the same name replaces the earlier one.
    static void registerFactory(const std::string& name, Factory factory);
    static bool isRegistered(const std::string& name);
    // The top-level objects; none when no file of that name is registered.
    static Objects load(const std::string& name, fnd::Object* owner);

    // The first top-level cell of the file that is a T and has the reuse identifier; nullptr
    // when none is.
    template <class T = TableViewCell>
    static std::shared_ptr<T> loadCell(const std::string& name,
                                       const std::string& reuseIdentifier) {
        for (const auto& object : load(name, nullptr)) {
            auto cell = std::dynamic_pointer_cast<T>(object);
            if (cell && cell->reuseIdentifier() == reuseIdentifier) return cell;
        }
        return nullptr;
    }
};

}  // namespace platform::ui
