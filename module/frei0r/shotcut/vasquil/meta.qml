// Shotcut lists a filter only where a folder of share/shotcut/qml/filters/
// holds its metadata: this file, for the frei0r plugin.
import QtQuick 2.0
import org.shotcut.qml 1.0

Metadata {
    type: Metadata.Filter
    name: qsTr("Reduce Noise: Vasquil")
    keywords: qsTr('denoise smooth clean grain', 'search keywords for the Reduce Noise: Vasquil video filter') + ' reduce noise: vasquil'
    objectName: 'vasquil'
    mlt_service: "frei0r.vasquil"
    qml: "ui.qml"

    // The threshold can change along a clip; the initial spacing cannot,
    // since the picture does not depend on it.
    keyframes {
        allowAnimateIn: true
        allowAnimateOut: true
        simpleProperties: ['0']
        parameters: [
            Parameter {
                name: qsTr('Threshold')
                property: '0'
                isCurve: true
                minimum: 0.001
                maximum: 0.999
            }
        ]
    }

}
