// The page's sound: the virtual PC's timed events in, the sound of its
// chips out; `suspend` and `resume` hold and release it. Until the chips'
// renderer is part of the page this is a silent path to the speakers, held
// and released by the same rules.
export async function openPageSound() {
  if (typeof AudioContext !== 'function') return {events() {}, suspend() {}, resume() {}};
  const context = new AudioContext();
  const source = context.createConstantSource();
  source.offset.value = 0;
  source.connect(context.destination);
  source.start();
  return {
    events() {},
    suspend: () => context.suspend().catch(() => {}),
    resume: () => context.resume().catch(() => {}),
  };
}
