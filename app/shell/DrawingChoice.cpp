/*
 * Decides once whether Qt Quick draws through OpenGL or in software, and keeps the answer for the
 * process. choose_drawing probes the driver, passes the renderer's name and the environment's
 * override to decide_drawing, and hands the result to Qt Quick. The decision itself depends only
 * on its two arguments, so it can be exercised without a display. The refresh rate then follows
 * from the choice.
 */
#include "shell/DrawingChoice.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>

#include <algorithm>
#include <cstdio>

namespace vorrand::vexal {

namespace {

// The single stored choice. choose_drawing overwrites it in place, so references handed out
// earlier see the new values.
DrawingChoice& chosen() {
  static DrawingChoice choice;
  return choice;
}

// The renderer's name from a context of its own, without a window; none when the platform has
// no OpenGL or the driver refuses.
std::optional<QString> probe_gl_renderer() {
  // Headless platforms show nothing; loading a driver there only costs time and memory.
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
    return std::nullopt;
  }
  QOpenGLContext context;
  if (!context.create()) {
    return std::nullopt;
  }
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  // glGetString needs a current context, and a context needs a surface to be made current on; the
  // offscreen surface serves for that.
  if (!surface.isValid() || !context.makeCurrent(&surface)) {
    return std::nullopt;
  }
  const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  // The name is copied while the context is still current, since the string belongs to the driver.
  QString renderer = name != nullptr ? QString::fromUtf8(name) : QString();
  context.doneCurrent();
  if (renderer.isEmpty()) {
    return std::nullopt;
  }
  return renderer;
}

}  // namespace

QString DrawingChoice::Describe() const {
  const QString renderer = gl_renderer.isEmpty() ? QStringLiteral("no OpenGL") : gl_renderer;
  return QStringLiteral("Drawing: %1 (%2)")
      .arg(software ? QStringLiteral("software") : QStringLiteral("OpenGL"), renderer);
}

bool is_software_gl_renderer(const QString& renderer) {
  // Matches a part of the name in any case, because drivers add details: "llvmpipe (LLVM, 256
  // bits)" counts as software.
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive)) {
      return true;
    }
  }
  return false;
}

DrawingChoice decide_drawing(const QByteArray& override_value,
                             const std::optional<QString>& gl_renderer) {
  DrawingChoice choice;
  choice.gl_renderer = gl_renderer.value_or(QString());
  // No renderer at all also means software, and the test for null has to come first because the
  // optional is dereferenced after it.
  const bool automatic_software = !gl_renderer || is_software_gl_renderer(*gl_renderer);
  const QByteArray value = override_value.trimmed().toLower();
  if (value == "software") {
    choice.software = true;
  } else if (value == "opengl") {
    // An explicit "opengl" is followed even on a CPU driver such as llvmpipe. Only a missing
    // context overrules it, with a warning.
    choice.software = !gl_renderer.has_value();
    if (choice.software) {
      choice.warning = QStringLiteral(
          "HALVORY_RENDERER=opengl, but no OpenGL context could be made; drawing in software");
    }
  } else {
    choice.software = automatic_software;
    // An empty value is the normal automatic case and stays silent. Something like "vulkan" gets
    // the same automatic choice plus a warning that quotes the value as it was typed.
    if (!value.isEmpty()) {
      choice.warning =
          QStringLiteral(
              "HALVORY_RENDERER=%1 is neither \"opengl\" nor \"software\"; drawing "
              "%2, as chosen for this machine")
              .arg(QString::fromLocal8Bit(override_value),
                   choice.software ? QStringLiteral("in software") : QStringLiteral("with OpenGL"));
    }
  }
  return choice;
}

const DrawingChoice& choose_drawing() {
  DrawingChoice& choice = chosen();
  choice = decide_drawing(qgetenv("HALVORY_RENDERER"), probe_gl_renderer());
  if (!choice.warning.isEmpty()) {
    std::fprintf(stderr, "Halvory: %s\n", qPrintable(choice.warning));
  }
  QQuickWindow::setGraphicsApi(choice.software ? QSGRendererInterface::Software
                                               : QSGRendererInterface::OpenGL);
  return choice;
}

double refresh_rate(const DrawingChoice& choice, double display_rate) {
  constexpr double software_rate = 30;
  constexpr double usual_display_rate = 60;
  // A rate of 0, as passed when there is no screen, counts as 60. In software, 144 becomes 30 and
  // 24 stays 24; with OpenGL both stay as they are.
  const double rate = display_rate > 0 ? display_rate : usual_display_rate;
  return choice.software ? std::min(rate, software_rate) : rate;
}

double refresh_rate(const DrawingChoice& choice) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return refresh_rate(choice, screen != nullptr ? screen->refreshRate() : 0);
}

const DrawingChoice& drawing_in_use() {
  return chosen();
}

}  // namespace vorrand::vexal
