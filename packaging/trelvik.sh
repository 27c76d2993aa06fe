#!/bin/sh
# The installed `trelvik` command. Trelvik records into the folder it starts
# in and starts only where that folder holds x264vfw.dll, so this starts it
# in the user's recordings folder, $(xdg-user-dir VIDEOS)/Trelvik, made if
# missing and given a link to the codec module installed beside the program.
set -eu

private=$(dirname "$(readlink -f "$0")")/../libexec/trelvik

# xdg-user-dir answers the home folder itself when no videos folder is set.
videos=$(xdg-user-dir VIDEOS 2>/dev/null) || videos=
if [ -z "$videos" ] || [ "$videos" = "$HOME" ] || [ "$videos" = "$HOME/" ]; then
    videos=$HOME/Videos
fi
folder=$videos/Trelvik
mkdir -p "$folder"

# A link is renewed (the installed module may have moved); a file of the
# user's own is left alone.
codec=$folder/x264vfw.dll
if [ -L "$codec" ] || [ ! -e "$codec" ]; then
    ln -sfn "$(readlink -f "$private/x264vfw.dll")" "$codec"
fi

cd "$folder"
exec "$private/trelvik"
