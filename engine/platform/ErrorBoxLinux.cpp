#include "platform/ErrorBox.h"

#include <SDL.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>

namespace democore {

namespace {

// GTK on the current display; started once, leaving the process's locale alone (the
// engine parses numbers with the C locale).
bool gtkReady() {
    if (gdk_display_get_default() != nullptr) return true;
    gtk_disable_setlocale();
    return gtk_init_check(nullptr, nullptr) && gdk_display_get_default() != nullptr;
}

bool showGtkBox(const std::string& title, const std::string& text) {
    if (!gtkReady()) return false;
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK,
                                            "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    // Let the unmapping reach the X server before the program goes on.
    while (gtk_events_pending())
        gtk_main_iteration();
    return true;
}

} // namespace

// SDL turns SIGTERM and SIGINT into a quit event that nobody reads while a box waits for
// its answer; for that time they end the program at once, as they would without SDL.
class DefaultTermination {
  public:
    DefaultTermination()
        : term_(std::signal(SIGTERM, SIG_DFL)), interrupt_(std::signal(SIGINT, SIG_DFL)) {}
    ~DefaultTermination() {
        std::signal(SIGTERM, term_ == SIG_ERR ? SIG_DFL : term_);
        std::signal(SIGINT, interrupt_ == SIG_ERR ? SIG_DFL : interrupt_);
    }
    DefaultTermination(const DefaultTermination&) = delete;
    DefaultTermination& operator=(const DefaultTermination&) = delete;

  private:
    void (*term_)(int);
    void (*interrupt_)(int);
};

bool showErrorBox(const std::string& title, const std::string& text) {
    DefaultTermination termination;
    if (showGtkBox(title, text)) return true;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(), nullptr) == 0)
        return true;
    std::fprintf(stderr, "%s: %s%s", title.c_str(), text.c_str(),
                 !text.empty() && text.back() == '\n' ? "" : "\n");
    return false;
}

} // namespace democore
