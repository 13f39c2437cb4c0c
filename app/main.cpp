// The program: chooses the home and the device, launches the application and hands the
// terminal (or a script) to the console.
#include <fstream>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "app/SharingStart.h"
#include "app/console/ApplicationHome.h"
#include "app/console/Console.h"
#include "app/console/LeapingClock.h"
#include "app/console/ProgramOptions.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/webkit/ChromiumEngine.h"
#include "platform/webkit/WebEngine.h"
#include "shell/MainWindow.h"
#include "shell/ShellHooks.h"

int main(int argc, char** argv) {
    namespace console = corvanella::console;
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto parsed = console::parseProgramOptions(arguments);
    if (!parsed.options) {
        std::cerr << "corvanella: " << parsed.error << "\n" << console::kUsage << "\n";
        return 2;
    }
    const auto& options = *parsed.options;
    if (options.help) {
        std::cout << console::kUsage << "\n";
        return 0;
    }
    if (options.version) {
        std::cout << "corvanella " << CORVANELLA_VERSION << "\n";
        return 0;
    }
    std::ifstream script;
    if (options.script) {
        script.open(*options.script);
        if (!script) {
            std::cerr << "corvanella: cannot read the script " << *options.script << "\n";
            return 1;
        }
    }

    if (options.home) platform::fnd::setHomeDirectory(*options.home);
    if (const auto failed = console::prepareApplicationHome(platform::fnd::homeDirectory());
        !failed.empty()) {
        std::cerr << "corvanella: " << failed << "\n";
        return 1;
    }
    // A run that was killed leaves its web engine's profile behind.
    platform::web::ChromiumEngine::removeLeftoverProfiles();
    platform::ui::Device::currentDevice().setUserInterfaceIdiom(options.device);
    platform::fnd::RunLoop::main().makeCurrentThreadMain();
    if (options.settleAtOnce)
        platform::fnd::RunLoop::main().setClock(std::make_shared<console::LeapingClock>());
    // As the platform starts an application: the main interface file makes the delegate, the
    // window and the screens, then the application launches.
    corvanella::installShellHooks();
    corvanella::registerMainInterfaceFile();
    platform::ui::Application::sharedApplication().startWithMainInterfaceFile(
        corvanella::kMainInterfaceFile);
    if (options.sharing)
        corvanella::turnOnSharingAfterStartUp(*options.sharing, options.port, std::cout);
    const int status =
        console::runConsole(options.script ? script : std::cin, std::cout,
                            {.stopAtFirstError = options.script && !options.keepGoing,
                             .numberLines = options.script.has_value()});
    // The browser's engine runs in processes of its own: they end with the program.
    platform::web::WebEngine::shutdownShared();
    return status;
}
