#!/bin/sh
# Stands in for tapstop-server --verify-replay FILE in ReplayVerifierTest: what it does is the
# "replay" it is given.
case "$(cat "$2")" in
honest)
    echo '{"scene":"Level_01","score":700,"gameOver":true,"frames":9,"debugTuned":false}'
    ;;
isolated)
    # The limits, the test's descriptor LEAK_FD and the temporary folder the child was given.
    if [ "$(ulimit -t)" = 2 ] && [ "$(ulimit -v)" = $((300 * 1024)) ] &&
        [ ! -e "/proc/$$/fd/$LEAK_FD" ] && [ "$(dirname "$2")" = "$TMPDIR" ]; then
        echo '{"scene":"Level_01","score":700,"debugTuned":false}'
    else
        echo "{\"error\":\"cpu $(ulimit -t) memory $(ulimit -v) tmp $TMPDIR\"}"
    fi
    ;;
spin)
    while :; do :; done
    ;;
crash)
    kill -SEGV $$
    ;;
garbage)
    echo 'not json'
    ;;
esac
