// Publishes the focused window's identity on the session bus for the Corvane agent: the
// application GNOME Shell matched it to (its desktop file id without ".desktop"), else the
// window's own application id, its WM class and its process id. Nothing else of the window
// (no title, no contents) leaves the shell. The object lives on the shell's own connection,
// so the agent takes it only from the owner of org.gnome.Shell.
/* exported init */

const { Gio, GLib, Shell } = imports.gi;

const OBJECT_PATH = '/com/corvane/ForegroundWindow';
const INTERFACE = `
<node>
  <interface name="com.corvane.ForegroundWindow">
    <method name="GetFocused">
      <arg type="s" direction="out" name="applicationId"/>
      <arg type="s" direction="out" name="windowClass"/>
      <arg type="u" direction="out" name="pid"/>
    </method>
    <signal name="FocusChanged">
      <arg type="s" name="applicationId"/>
      <arg type="s" name="windowClass"/>
      <arg type="u" name="pid"/>
    </signal>
  </interface>
</node>`;

function applicationIdOf(window) {
    const app = Shell.WindowTracker.get_default().get_window_app(window);
    let id = app ? app.get_id() || '' : '';
    // A window the shell matched to no installed application gets a made-up "window:N".
    if (id.startsWith('window:'))
        id = '';
    if (id.endsWith('.desktop'))
        id = id.slice(0, -'.desktop'.length);
    return id || window.get_gtk_application_id() || window.get_sandboxed_app_id() || '';
}

class ForegroundWindow {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._object.export(Gio.DBus.session, OBJECT_PATH);
        this._focusHandler = global.display.connect('notify::focus-window', () => this._tell());
        this._tell();
    }

    disable() {
        global.display.disconnect(this._focusHandler);
        this._object.unexport();
        this._object = null;
    }

    _identity() {
        const window = global.display.focus_window;
        if (!window)
            return ['', '', 0];
        const pid = window.get_pid();
        return [applicationIdOf(window), window.get_wm_class() || '', pid > 0 ? pid : 0];
    }

    GetFocused() {
        return this._identity();
    }

    _tell() {
        this._object.emit_signal('FocusChanged', new GLib.Variant('(ssu)', this._identity()));
    }
}

function init() {
    return new ForegroundWindow();
}
