#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vorrand::vexal {

// How the windows are drawn: through OpenGL, or with Qt Quick's software scene graph, whose
// partial updates repaint only what changed. A software OpenGL driver redraws the whole window
// for every moving playhead, which costs more than the audio on machines without a GPU.
struct DrawingChoice {
  bool software = false;
  // The OpenGL renderer's name, empty when no OpenGL context could be made.
  QString gl_renderer;
  // For stderr: why the override was not followed; empty when there is nothing to say.
  QString warning;

  // As the About window shows it, e.g. "Drawing: software (llvmpipe)".
  QString Describe() const;
};

// Whether an OpenGL renderer's name is one of Mesa's drivers that draw on the CPU.
bool is_software_gl_renderer(const QString& renderer);

// The choice for the value of HALVORY_RENDERER ("opengl", "software", empty for automatic) and
// the OpenGL renderer found (none when no context could be made).
DrawingChoice decide_drawing(const QByteArray& override_value,
                             const std::optional<QString>& gl_renderer);

// Probes OpenGL, decides by HALVORY_RENDERER, tells Qt Quick and remembers the choice. Call once
// the application object exists and before any window does; a bad override is reported on
// stderr.
const DrawingChoice& choose_drawing();

// How often a second the playhead and the meters are redrawn: the display's rate, and at most 30
// when drawing in software, where every frame costs the CPU.
double refresh_rate(const DrawingChoice& choice, double display_rate);
// The same for the primary screen.
double refresh_rate(const DrawingChoice& choice);

// The choice made by choose_drawing(); OpenGL, unnamed, before it ran.
const DrawingChoice& drawing_in_use();

}  // namespace vorrand::vexal
