#include "application.h"

#include <cstdlib>

TApplication::TApplication(const char *programPath) : m_programPath(programPath ? programPath : "")
{
    m_argv[0] = m_programPath.data();
}

TApplication::~TApplication()
{
    // The windows go before the application object they live in.
    m_mainForm.reset();
    m_application.reset();
}

void TApplication::Initialize()
{
    if (const auto platform = PreferredPlatform(std::getenv("QT_QPA_PLATFORM"),
                                                std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")))
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
    m_application = std::make_unique<QApplication>(m_argc, m_argv);
}

int TApplication::Run()
{
    if (m_mainForm)
        m_mainForm->show();
    return QApplication::exec();
}

std::optional<std::string> PreferredPlatform(const char *chosen, const char *waylandDisplay,
                                             const char *display)
{
    const auto given = [](const char *value) { return value != nullptr && *value != '\0'; };
    if (given(chosen) || !given(waylandDisplay) || !given(display))
        return std::nullopt;
    return "xcb";
}
