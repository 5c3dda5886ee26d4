# Shared by the demo and the screenshot script: a display, the demo's update
# site on a free loopback port, and an installation's settings for it.
# Expects: root, bin, and an array pids for what must be stopped at the end.

# A display: the desktop's, or a virtual one of the given size.
start_display() { # SIZE FOLDER
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then return; fi
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$2/display" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$2/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(cat "$2/display")"
}

# A home and XDG folders of the run's own: nothing of the user's own
# configuration (registry store, Trash, desktop entries) is read or written.
use_own_home() { # FOLDER
  mkdir -p "$1/home/.local/share" "$1/home/.config" "$1/home/.cache"
  export HOME="$1/home" XDG_DATA_HOME="$1/home/.local/share" XDG_CONFIG_HOME="$1/home/.config" \
    XDG_CACHE_HOME="$1/home/.cache"
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Builds the demo site into FOLDER/site from demo/release plus this build's
# programs and the generated games, and serves it on PORT (log in FOLDER/server.log).
serve_demo_site() { # FOLDER PORT
  local folder=$1 port=$2
  rm -rf "$folder/release"
  cp -r "$root/demo/release" "$folder/release"
  cp "$bin/vantorhub" "$folder/release/files/vantorhub"
  cp "$bin/vantorgo" "$folder/release/files/data/vantorgo"
  # The Flash player goes to every installation beside the programs (no source maps).
  mkdir -p "$folder/release/files/player"
  cp -r "$bin/player/ruffle" "$folder/release/files/player/"
  rm -f "$folder/release/files/player/ruffle/"*.map
  # The companions, installed on first use from the site's setup service.
  local id prog id_prog
  # (the demo program also stands in for each one's uninstaller)
  for id_prog in scrollnook:scrollnook.exe ferrow:ferrow.exe vaultkit:boxrun.exe vaultkit:boxtray.exe \
    scrollnook:uninstall.exe ferrow:uninstall.exe vaultkit:uninstall.exe; do
    id=${id_prog%%:*} prog=${id_prog#*:}
    mkdir -p "$folder/release/companions/$id"
    cp "$bin/companion_demo" "$folder/release/companions/$id/$prog"
  done
  mkdir -p "$folder/release/www/game"
  "$bin/make_demo_games" "$folder/release/www/game" 40
  # The release is signed with a key of the demo's own; the installation
  # trusts its public key (write_demo_settings).
  if [ ! -f "$folder/release.key" ]; then
    "$bin/vantor-tool" key generate "$folder/release.key" "$folder/release.pub" >/dev/null
  fi
  # The demo's lists are scrambled with the keys every installation has by default.
  "$bin/vantor-tool" site build "$folder/release" "$folder/site" --base "http://127.0.0.1:$port" \
    --zip-over 1000000 --sign "$folder/release.key" --serial "$(date +%s)" \
    --scramble data/gamelist.dat=k3v9q2m7x1p8w4z6 \
    --scramble data/list_p1.dat=r5t8y2u6i1o9p3a7s4d0f
  "$bin/vantor-tool" site serve "$folder/site" --port "$port" 2>"$folder/server.log" >/dev/null &
  pids+=($!)
}

# The settings of an installation that uses the demo site for everything and
# trusts the releases signed with the demo's key (made by serve_demo_site in
# the same FOLDER).
write_demo_settings() { # INSTALL_FOLDER PORT [SITE_FOLDER]
  local base="http://127.0.0.1:$2"
  local key_folder=${3:-$(dirname "$1")}
  printf '%s\r\n' \
    '[UPDATE_SERVER]' "$base" \
    '[UPDATE_PUBLIC_KEY]' "$(cat "$key_folder/release.pub")" \
    '[WEBSITE]' "$base/pages/main.html" \
    '[SETUP_SERVICE]' "$base" \
    '[PORTAL_A_MARKER]' 'porta.example' \
    '[PORTAL_B_MARKER]' 'portb.example' \
    '[PORTAL_C_MARKER]' 'portc.example/' \
    '[PORTAL_D_MARKER]' 'portd.example/' \
    '[PORTAL_A_FILE_SERVER]' "$base/filesa" \
    '[PORTAL_D_FILE_SERVER]' "$base" \
    '[CLEANER_PAGE_HOST]' "$base" >"$1/vantor.ini"
}
