#!/usr/bin/env bash
# Offline check of the plugin's GLSL: assembles every program the way the plugin
# does (look text first, then the common library, each at the first occurrence of
# its marker, replacing only the marker characters) and compiles each stage with
# glslangValidator at "#version 410 core". Also rejects names that a 4.1 core
# context does not accept.
#
# Usage: bash tests/glsl/check_glsl.sh <repo-root>
set -u
shopt -u patsub_replacement 2>/dev/null || true

root=${1:-}
if [[ -z "$root" || ! -d "$root" ]]; then
    echo "usage: $0 <repo-root>" >&2
    exit 2
fi
root=$(cd "$root" && pwd)

if ! command -v glslangValidator >/dev/null 2>&1; then
    echo "glslangValidator missing, installing glslang-tools" >&2
    # Another install may hold the dpkg lock; wait for it rather than fail.
    apt_get() { apt-get -o DPkg::Lock::Timeout=900 "$@" >&2; }
    apt_get install -y glslang-tools || { apt_get update && apt_get install -y glslang-tools; } ||
        { echo "could not install glslang-tools" >&2; exit 2; }
fi

common_file=fx/gl/common.glsl
vertex_file=fx/gl/fullscreen.vert.glsl
look_file=effects/cloneweave/look.glsl

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0

report() {  # status name detail...
    local status=$1 name=$2
    shift 2
    if [[ $status == PASS ]]; then
        passed=$((passed + 1))
        echo "PASS $name"
    else
        failed=$((failed + 1))
        echo "FAIL $name"
        [[ $# -gt 0 ]] && printf '%s\n' "$@" | sed 's/^/    /'
    fi
}

# Both helpers store into a named variable: command substitution would drop the
# trailing newlines of the texts.
read_text() {  # var file
    IFS= read -r -d '' "$1" <"$root/$2" || true
}

# Replaces the first occurrence of the marker's characters, nothing else.
expand_include() {  # var source marker include
    printf -v "$1" '%s' "${2/"$3"/"$4"}"
}

for f in "$common_file" "$vertex_file" "$look_file"; do
    if [[ ! -f "$root/$f" ]]; then
        report FAIL "$f" "file not found"
        echo "$passed passed, $failed failed"
        exit 1
    fi
done
common='' look='' vertex='' text='' variant=''
read_text common "$common_file"
read_text look "$look_file"

# Pre-1.30 names: removed from the core profile, a 4.1 core context rejects them.
deprecated='texture2D|texture2DLod|texture3D|textureCube|shadow2D|gl_FragColor|gl_FragData|varying|attribute|gl_TexCoord|gl_MultiTexCoord[0-7]|gl_Vertex|gl_ModelViewProjectionMatrix|gl_ModelViewMatrix|gl_ProjectionMatrix'
while IFS= read -r -d '' f; do
    rel=${f#"$root"/}
    hits=$(grep -nwE "$deprecated" "$f")
    if [[ -n "$hits" ]]; then
        report FAIL "names $rel" "$hits"
    else
        report PASS "names $rel"
    fi
done < <(find "$root" \( -name .git -o -name 'build*' \) -prune -o -name '*.glsl' -type f -print0 | sort -z)

for inc in "$common_file" "$look_file"; do
    if grep -q '#version' "$root/$inc"; then
        report FAIL "no #version in $inc" "an include text must not carry its own #version line"
    else
        report PASS "no #version in $inc"
    fi
done

compile() {  # name stage text
    local name=$1 stage=$2 text=$3
    local file="$work/${name//\//_}.$stage"
    printf '%s' "$text" >"$file"
    local out
    if out=$(glslangValidator -S "$stage" "$file" 2>&1); then
        report PASS "$stage $name"
    else
        report FAIL "$stage $name" "$out"
    fi
}

read_text vertex "$vertex_file"
expand_include vertex "$vertex" "//#include common" "$common"
compile "$vertex_file" vert "$vertex"

# The trail pass's own vertex stage (full-viewport triangle or tiles of the copy mask).
read_text text effects/cloneweave/trail_tiles.vert.glsl
compile effects/cloneweave/trail_tiles.vert.glsl vert "$text"

# The library is expanded into vertex stages too, so it must compile there on its own.
compile "$common_file (as vertex stage)" vert "#version 410 core
$common
void main() { gl_Position = vec4(0.0); }
"

for prog in capture trail final; do
    rel=effects/cloneweave/$prog.glsl
    if [[ ! -f "$root/$rel" ]]; then
        report FAIL "frag $rel" "file not found"
        continue
    fi
    read_text text "$rel"
    expand_include text "$text" "//#include look" "$look"
    expand_include text "$text" "//#include common" "$common"
    if [[ $prog == final ]]; then
        # One program per front copy mode, the mode defined at its own marker.
        for front in 0 1 2; do
            expand_include variant "$text" "//#include front copy" "#define FRONT_COPY $front"
            compile "$rel (front copy $front)" frag "$variant"
        done
    else
        compile "$rel" frag "$text"
    fi
    if [[ $prog == trail ]]; then
        # As the effect builds it: every copy's map given in uMap and uPlace.
        expand_include variant "$text" "//#include variant" "#define MAP_GIVEN 1"
        compile "$rel (map given)" frag "$variant"
    fi
done

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
