// Writes a project of one clip per track, each clip a whole source file starting at 0 s, for the
// program's idle and playback cost. Not part of the test suite.
// Usage: make_session_project PROJECT SECONDS SOURCE...

#include <cstdio>
#include <cstdlib>

#include "kelto.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s PROJECT SECONDS SOURCE...\n", argv[0]);
    return 2;
  }
  const double seconds = std::atof(argv[2]);
  KeltoController* project = kelto_controller_create();
  const int sources = argc - 3;
  while (kelto_controller_get_number_of_tracks(project) < static_cast<uint64_t>(sources)) {
    kelto_controller_add_track(project, kelto_controller_get_number_of_tracks(project));
  }
  for (int track = 0; track < sources; ++track) {
    kelto_controller_add_clip(project, kelto_controller_get_track_id_at_index(project, track),
                              argv[3 + track], seconds, 0.0, seconds, 0.0, seconds);
  }
  const bool saved = kelto_controller_save_project_to(project, argv[1]);
  kelto_controller_destroy(project);
  if (!saved) {
    std::fprintf(stderr, "could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
