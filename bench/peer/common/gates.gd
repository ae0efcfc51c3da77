# The gate workloads' common scene: trigger boxes in lanes of 10 and two walls across the
# lanes' ends, and where the moving balls start. The check counts the gates' events.
extends "res://frame_clock.gd"

const Gate = preload("res://gate.gd")
var gates := []
var bouncy := PhysicsMaterial.new()


func add_gates_and_walls(n: int):
	bouncy.friction = 0
	bouncy.bounce = 1
	var lanes := (n + 9) / 10
	var wall_shape := BoxShape.new()
	wall_shape.extents = Vector3(1, 2, lanes * 2 + 2)
	for x in [-31.0, 31.0]:
		var wall := StaticBody.new()
		wall.physics_material_override = bouncy
		wall.translation = Vector3(x, 0, (lanes - 1) * 2 - 8)
		add_shape(wall, wall_shape)
		add_child(wall)
	var gate_shape := BoxShape.new()
	gate_shape.extents = Vector3(1, 1, 1)
	for j in n:
		var g := Area.new()
		g.set_script(Gate)
		g.translation = Vector3((j % 10) * 5 - 22.5, 0, (j / 10) * 4 - 8)
		add_shape(g, gate_shape)
		add_child(g)
		gates.append(g)


func mover_start(i: int) -> Vector3:
	return Vector3((i % 20) * 2.8 - 27, 0, (i / 20) * 4 - 8)


func add_shape(body: Node, shape: Shape):
	var cs := CollisionShape.new()
	cs.shape = shape
	body.add_child(cs)


func check() -> int:
	var s := 0
	for g in gates:
		s += g.events
	return s
