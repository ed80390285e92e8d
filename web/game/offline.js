// After the first visit the page starts without its server. A page asks for
// the worker once its game runs, so that the worker's download of the
// page's files does not slow the first start.
export function keepOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('service-worker.js')
      .catch((e) => console.warn('the page cannot be kept for offline use:', e.message));
}
