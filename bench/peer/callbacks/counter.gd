# A per-frame callback that does the least a script can: count.
extends Node

var calls := 0


func _process(_delta):
	calls += 1
